#include "cgm/picture_end.h"

#include "cgm/attributes.h"
#include "cgm/dispatcher.h"
#include "platform/pc_keys.h"

namespace zant {
namespace {

// The keys that zoom and pan, by scan code; their characters are 0, "+" or
// "-" (the main keyboard's "+", "=" and "-" come here as the keypad's, see
// commandKey).
bool zoomOrPan(ZoomState& zoom, const VdcRect& extent, int scanCode) {
  switch (scanCode) {
    case kScanUp:
      return pan(zoom, PanMove::kUp, extent);
    case kScanDown:
      return pan(zoom, PanMove::kDown, extent);
    case kScanLeft:
      return pan(zoom, PanMove::kLeft, extent);
    case kScanRight:
      return pan(zoom, PanMove::kRight, extent);
    case kScanKeypadPlus:
      return zoomIn(zoom);
    case kScanKeypadMinus:
      return zoomOut(zoom, extent);
    default:
      return false;
  }
}

// The letters that switch a setting and show the file again.
bool isSettingKey(char letter) {
  switch (letter) {
    case 'J': case 'F': case 'T': case 'L': case 'H': case 'S': case 'M': case 'G': case 'D':
      return true;
    default:
      return false;
  }
}

// Switches the setting of a letter key.
void switchSetting(Interpreter& in, char letter) {
  ViewerSettings& s = in.settings;
  Device& device = in.device;
  switch (letter) {
    case 'J':
      s.fullVdcExtent = toggled(s.fullVdcExtent);
      break;
    case 'F':
      s.background = static_cast<std::int16_t>(s.background ^ kBackgroundWhite);
      break;
    case 'T':
      s.transparencyOverride = toggled(s.transparencyOverride);
      break;
    case 'L':
      toggleCompatibility(s.flCompat, s.hgCompat, s.transparencyOverride);
      break;
    case 'H':
      toggleCompatibility(s.hgCompat, s.flCompat, s.transparencyOverride);
      break;
    case 'S':
      s.setPictureExtent = toggled(s.setPictureExtent);
      if (s.setPictureExtent != 0) s.hgCompat = 0;
      break;
    case 'M':
      s.monochrome = toggled(s.monochrome);
      break;
    case 'G':
      // An EGA adapter has only the EGA colours.
      if (s.egaAdapter != 0) {
        beep(device, s);
        break;
      }
      s.egaColor = toggled(s.egaColor);
      if (s.egaColor != 0) device.selectColourPage(0);
      s.egaDither = 0;
      break;
    case 'D':
      s.egaDither = toggled(s.egaDither);
      if (s.egaDither != 0) {
        if (s.egaAdapter == 0) device.selectColourPage(0);
        s.egaColor = 1;
      } else {
        s.egaColor = s.egaAdapter;
      }
      break;
    default:
      break;
  }
}

char upper(int character) {
  return static_cast<char>(character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character);
}

}  // namespace

void beep(Device& device, const ViewerSettings& settings) {
  if (settings.noBeep != 0) return;
  device.sound(1000);
  device.delay(100);
  device.nosound();
}

void redrawPicture(Interpreter& in) {
  skipElement(in.reader);
  // The picture's texts come again from its body.
  discardRuns(in.text);
  in.stream->seek(in.dispatcher.bodyPosition);
  in.reader.precisions = in.dispatcher.bodyPrecisions;
  // The body is read again in the modes it began with.
  const BodyModes& modes = in.dispatcher.bodyModes;
  in.metafile.colourSelectionMode = modes.colourSelection;
  in.picture.lineWidthMode = modes.lineWidth;
  in.picture.markerSizeMode = modes.markerSize;
  in.picture.edgeWidthMode = modes.edgeWidth;
  in.dispatcher.inPictureBody = 1;
  computeMapping(in.mapping, in.device, in.zoom.viewWindow);
  resetAttributes(in);
  applyBodyDefaults(in);
  if (in.settings.transparencyOverride != 0) setTransparency(in.picture, 0);
}

bool restartFile(Interpreter& in, char key) {
  if (!isSettingKey(key)) return false;
  in.device.setBorder(0);
  in.surface.clear();
  discardRuns(in.text);
  switchSetting(in, key);
  skipElement(in.reader);
  in.stream->seek(0);
  in.dispatcher.pictureNumber = 0;
  return true;
}

PictureEndOutcome waitAtPictureEnd(Interpreter& in) {
  Device& device = in.device;
  device.delay(100);
  device.waitForKey();
  const auto typed = static_cast<std::uint16_t>(device.bioskey(kKeyRead));
  if (typed == kKeyRedraw) {
    redrawPicture(in);
    return PictureEndOutcome::kShownAgain;
  }
  const int key = commandKey(typed);
  const int character = keyCharacter(key);
  if (character == 0 || character == '+' || character == '-') {
    if (zoomOrPan(in.zoom, in.vdc.extent, keyScanCode(key))) {
      redrawPicture(in);
      return PictureEndOutcome::kShownAgain;
    }
  } else {
    if (character == kCharEnter || character == kCharLineFeed || character == kCharSpace) {
      return PictureEndOutcome::kGoOn;
    }
    if (character == kCharEscape) return PictureEndOutcome::kQuit;
    if (restartFile(in, upper(character))) return PictureEndOutcome::kShownAgain;
  }
  // A refused command and any other key: a beep, and the same picture.
  beep(device, in.settings);
  redrawPicture(in);
  return PictureEndOutcome::kShownAgain;
}

}  // namespace zant
