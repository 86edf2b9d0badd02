// Clear-text metafiles read as binary ones: the text is translated, one
// element at a time, into the element stream of the binary encoding, which
// the element reader reads through a FileStream as it reads a binary file.
// Nothing after the reader knows which encoding a file used.
//
// Each element's values are written in the binary precisions that the
// file's own precision elements (translated too) have set, so the listing
// shows what the file declares. Memory is bounded: a long list leaves in
// partitions of the long form, a string keeps its first characters, and
// the text is read through a buffer. Positions are offsets in the binary
// stream; a seek restarts the translation at the nearest element start it
// kept (every picture body's first element, and the file's start) and
// discards up to the offset, so any offset the stream told is found again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cgm/precisions.h"
#include "platform/files.h"

namespace zant {

// True when the stream's file starts, after white space and comments, with
// the keyword BEGMF (in any case, '_' and '$' ignored). The stream is moved
// back to its start.
bool looksLikeClearText(FileStream& stream);

// True when the file at path looks like clear text (as above) and holds no
// element terminator (';' or '/') outside its strings and comments: no
// element of it ever ends.
bool clearTextWithoutTerminators(const std::string& path);

// The BEGIN PICTURE elements the translation of the file at path makes
// (those of a defaults replacement are inside its element), counted by
// passing over each element to its terminator as the translation does,
// without translating it.
int countClearTextPictures(const std::string& path);

// What the translation needs to know to go on from an element boundary.
struct ClearTextState {
  Precisions precisions;
  std::int16_t colourBits = 8;       // COLOUR PRECISION
  std::int16_t colourIndexBits = 8;  // COLOUR INDEX PRECISION
  std::int16_t nameBits = 16;        // NAME PRECISION
  std::int16_t directColour = 0;     // COLOUR SELECTION MODE
  std::int16_t lineWidthMode = 1;    // 0 absolute: sizes in VDC, else reals
  std::int16_t markerSizeMode = 1;
  std::int16_t edgeWidthMode = 1;
  // What a METAFILE DEFAULTS REPLACEMENT sets again at each picture: a bit
  // per field below that it sets.
  std::uint16_t defaultsSet = 0;
  std::int16_t defaultVdcIntegerBytes = 2;
  RealForm defaultVdcReal = RealForm::kFixed32;
  std::int16_t defaultDirectColour = 0;
  std::int16_t defaultLineWidthMode = 1;
  std::int16_t defaultMarkerSizeMode = 1;
  std::int16_t defaultEdgeWidthMode = 1;
};

class ClearTextSource final : public ByteSource {
 public:
  ClearTextSource();
  ~ClearTextSource() override;
  ClearTextSource(const ClearTextSource&) = delete;
  ClearTextSource& operator=(const ClearTextSource&) = delete;

  // Opens the text of path and starts at its first element.
  bool open(const std::string& path);
  void close();

  std::ptrdiff_t produce(std::uint8_t* destination, std::size_t capacity) override;
  bool seekTo(std::int64_t offset) override;

  // Sizes of the bounded buffers.
  static constexpr std::size_t kTextBufferBytes = 65536;
  static constexpr std::size_t kPartitionBytes = 32766;  // even: one partition of a long list
  static constexpr std::size_t kStringMax = 1024;        // characters kept of a string
  static constexpr std::size_t kDefaultsMax = 8192;      // as much as the interpreter keeps
  static constexpr int kCheckpoints = 32;

  struct Parse;  // the element being translated

 private:
  struct Checkpoint {
    std::int64_t text = 0;    // offset of the element's first character
    std::int64_t output = 0;  // offset of its first binary byte
    ClearTextState state;
  };
  void restart(const Checkpoint& checkpoint);
  bool step();
  void startElement();
  void continueList();
  void finishElement();
  void dropElement();
  void emitPartition(bool last);
  void emitComplete();
  void applyEffects();

  FileStream text_;
  std::unique_ptr<std::uint8_t[]> textBuffer_;
  std::unique_ptr<std::uint8_t[]> params_;    // the current element's parameters
  std::unique_ptr<std::uint8_t[]> out_;       // binary bytes not yet handed out
  std::unique_ptr<std::uint8_t[]> defaults_;  // the elements of a defaults replacement
  std::unique_ptr<Parse> parse_;

  ClearTextState state_;
  int current_ = -1;          // the character at textOffset_, -1 at the end
  std::int64_t textOffset_ = 0;
  bool failed_ = false;       // the text could not be read

  std::size_t outLength_ = 0;
  std::size_t outPosition_ = 0;
  std::int64_t emitted_ = 0;  // binary bytes made so far (offset of out_[outLength_])
  std::int64_t discard_ = 0;  // bytes still to drop after a seek

  std::size_t defaultsLength_ = 0;
  bool inDefaults_ = false;
  ClearTextState outsideDefaults_;  // the state to go back to after them

  Checkpoint start_;
  Checkpoint checkpoints_[kCheckpoints];
  int checkpointCount_ = 0;
  int nextCheckpoint_ = 0;
  bool checkpointNext_ = false;  // the next element starts a picture body
};

// Opens the clear-text translation on stream when its file is a clear-text
// metafile; true then. Otherwise the stream is left at its start, untouched.
bool openClearText(FileStream& stream, ClearTextSource& source, const std::string& path);

}  // namespace zant
