// The interpreter of one metafile: every record the element dispatcher, the
// descriptor and attribute elements and the end-of-picture commands act on,
// one instance each, held by the viewer for the whole run.
//
// The run's memory (stream, point buffer, fill pool, fonts) belongs to the
// viewer and is handed over by reference when it has been set up; the
// interpreter never allocates.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cgm/app_structures.h"
#include "cgm/element_reader.h"
#include "cgm/escape_elements.h"
#include "cgm/interpolated_interiors.h"
#include "cgm/line_type_definitions.h"
#include "cgm/pattern_tables.h"
#include "cgm/picture_state.h"
#include "cgm/protection_regions.h"
#include "cgm/tiles.h"
#include "cgm/zoom.h"
#include "fonts/outline_fonts.h"
#include "platform/viewer_console.h"
#include "platform/files.h"
#include "render/cell_array.h"
#include "render/colour_table.h"
#include "render/figure.h"
#include "render/mapping.h"
#include "settings/viewer_settings.h"
#include "text/character_sets.h"
#include "text/compound_text_path.h"
#include "text/stroked_font.h"
#include "text/text_elements.h"

namespace zant {

// The point buffer: the point list of the current element, at most 16000
// points (64000 bytes) as the reader fills it, and one spare point behind
// them, so that a polygon of 16000 points can be closed in place.
inline constexpr int kPointListMax = 16000;
inline constexpr std::size_t kPointBufferValues = 2 * (kPointListMax + 1);
inline constexpr std::size_t kFontListMax = 1024;

// The colour selection mode and the width modes a picture
// body starts with: a redraw reads the body again from them, whatever the
// body changed.
struct BodyModes {
  std::int16_t colourSelection = kColourIndexed;
  std::int16_t lineWidth = 1;
  std::int16_t markerSize = 1;
  std::int16_t edgeWidth = 1;
};

// What the dispatcher keeps for one run over one file.
struct DispatcherState {
  std::int16_t metafileDone = 0;
  std::int64_t bodyPosition = 0;  // the first element after BEGIN PICTURE BODY
  std::int16_t quitRequested = 0;  // Escape at the end of a picture
  // Pictures begun since the file's first byte (a restart counts again), and
  // whether the current one's body is being drawn.
  std::int32_t pictureNumber = 0;
  std::int16_t inPictureBody = 0;
  std::int16_t metafileEnded = 0;  // its last END METAFILE was reached
  Precisions bodyPrecisions;  // the reader's precisions at bodyPosition
  BodyModes bodyModes;  // the colour and width modes at bodyPosition
  std::int16_t pointListsCut = 0;  // a closed shape was drawn without its points past the bound
  // Pictures drawn by number: the reader stopped on the END PICTURE of the
  // picture drawn last, and the file is over (nothing more to draw).
  std::int16_t atPictureEnd = 0;
  std::int16_t picturesOver = 0;
  // The viewer going back or ahead: the pictures before this one are read
  // past, not drawn (0: none); and the pictures the file holds (-1 not yet
  // counted).
  std::int32_t goToPicture = 0;
  std::int32_t pictureTotal = -1;
};

struct Interpreter {
  Interpreter(ViewerConsole& d, ViewerSettings& s) : device(d), surface(d.surface()), settings(s) {}

  ViewerConsole& device;  // the console: keys, timing, sound, palette hardware, the viewer's events
  Surface& surface;  // what the pictures are drawn on
  ViewerSettings& settings;

  // The run's memory, set by start-up.
  FileStream* stream = nullptr;
  std::span<std::int16_t> pointBuffer;  // kPointBufferValues values: x, y pairs
  const StrokedFontTable* fonts = nullptr;
  // The outline fonts text is drawn in on a modern screen; nullptr: the
  // stroked fonts everywhere.
  OutlineFonts* outlineFonts = nullptr;
  // The colours of a cell array's kept cells; empty when the
  // run has no cell buffer (cell arrays are then not drawn).
  std::span<CellColour> cellBuffer;

  ElementReader reader;
  FileStream defaultsStream;  // reads the metafile's defaults replacement
  DispatcherState dispatcher;
  MetafileState metafile;
  PictureState picture;
  ZoomState zoom;
  VdcExtentState vdc;
  DeviceMapping mapping;
  ColourTable colours;
  CharacterTables characterTables;
  // The metafile's FONT LIST names, as the file gives them (at most
  // kFontListMax, each at most kFontNameMax bytes); BEGIN METAFILE empties it.
  std::vector<std::string> fontList;
  PendingText text;
  PatternState patterns;  // the pattern table, its size and reference point
  LineDefinitions lineTypes;  // the line types the file defines, and those in force
  RampState ramp;  // the interpolated interior in force
  ProtectionState protection;  // the protection regions and the one in force
  int opacity = kOpaque;  // the last alpha transparency escape's
  // Another file of the run follows this one (the last picture of a modern
  // viewer's last file stays until Escape).
  bool filesFollow = false;
  ApplicationStructures structures;  // the picture's structures and their attributes
  RasterState raster;  // the tile array and the transparent cell colour
  FigurePath figure;  // the closed figure being gathered
  CompoundTextPath textPath;  // the path text follows, and the one being defined

  ColourContext colourContext() const { return {settings, metafile.colourValueExtent}; }
};

}  // namespace zant
