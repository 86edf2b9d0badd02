#include "cgm/picture_end.h"

#include "cgm/attributes.h"
#include "cgm/dispatcher.h"
#include "platform/pc_keys.h"
#include "render/fixed_point.h"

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
  ViewerConsole& device = in.device;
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

void beep(ViewerConsole& device, const ViewerSettings& settings) {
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
  computeMapping(in.mapping, in.surface, in.zoom.viewWindow);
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

std::vector<std::string> keyHelpLines() {
  return {
      "ZANT keys",
      "",
      "Space, Enter, PgDn    next picture",
      "PgUp, BackSpace       previous picture",
      "Home, End             first picture, last picture",
      "+ and - (keypad too)  zoom in, zoom out",
      "Wheel                 zoom in or out about the pointer",
      "Arrows, drag          move the zoomed view",
      "1 or 0                the whole picture",
      "F  background   M  monochrome   G  EGA colours   D  EGA dither",
      "T  transparency   L  Lotus   H  Harvard   J  full VDC extent",
      "S  configured picture extent (each shows the file again)",
      "F11, Alt+Enter        full screen",
      "Esc or q              quit",
      "Ctrl+W, Ctrl+Q        close the window",
      "F1 or ?               this help; ? or Esc closes it",
      "O                     open the web link a click printed",
  };
}

namespace {

// Shows picture `number` of the file: the stream goes back to the start and
// the pictures before it are read past (the dispatcher's goToPicture).
void goToPicture(Interpreter& in, std::int32_t number) {
  discardRuns(in.text);
  skipElement(in.reader);
  in.stream->seek(0);
  in.dispatcher.pictureNumber = 0;
  in.dispatcher.inPictureBody = 0;
  in.dispatcher.goToPicture = number;
}

// A distance on the screen (a fraction of its width or height, as
// PointerAction gives it) in VDC units, by the mapping the picture was drawn
// with (its sign says the direction on the screen).
std::int32_t vdcLength(std::int32_t fraction, int screenMax, Fixed16 scale) {
  if (scale == 0) return 0;
  return static_cast<std::int32_t>(std::int64_t{fraction} * screenMax / scale);
}

// The pointer's command on the view; false when it changes nothing.
bool pointerCommand(Interpreter& in, const PointerAction& action) {
  switch (action.kind) {
    case PointerAction::Kind::kZoomIn: {
      // The mapping centres the view window on the screen: the point is the
      // window's centre moved by the pointer's distance from the screen's.
      const DeviceMapping& m = in.mapping;
      const VdcRect& w = in.zoom.viewWindow;
      const std::int32_t px = (std::int32_t{w.x1} + w.x2) / 2 +
                              vdcLength(action.x - kPointerWhole / 2, m.screenMaxX, m.scaleX);
      const std::int32_t py = (std::int32_t{w.y1} + w.y2) / 2 +
                              vdcLength(action.y - kPointerWhole / 2, m.screenMaxY, m.scaleY);
      return zoomInAbout(in.zoom, in.vdc.extent, px, py);
    }
    case PointerAction::Kind::kZoomOut:
      return zoomOut(in.zoom, in.vdc.extent);
    case PointerAction::Kind::kShowPicture:
      return false;  // not a view's: waitAtPictureEnd goes to the picture
    case PointerAction::Kind::kMove: {
      // The picture follows the pointer: the view moves the other way.
      const DeviceMapping& m = in.mapping;
      return moveView(in.zoom, in.vdc.extent, -vdcLength(action.dx, m.screenMaxX, m.scaleX),
                      -vdcLength(action.dy, m.screenMaxY, m.scaleY));
    }
  }
  return false;
}

}  // namespace

PictureEndOutcome waitAtPictureEnd(Interpreter& in) {
  ViewerConsole& device = in.device;
  DispatcherState& d = in.dispatcher;
  const bool modern = device.modernViewer();
  bool helpShown = false;
  for (;;) {
    device.delay(100);
    device.waitForKey();
    const auto typed = static_cast<std::uint16_t>(device.bioskey(kKeyRead));
    if (typed == kKeyRedraw) {
      redrawPicture(in);
      return PictureEndOutcome::kShownAgain;
    }
    if (typed == kKeyPointer) {
      PointerAction action;
      if (!device.takePointerAction(&action)) continue;
      if (action.kind == PointerAction::Kind::kShowPicture) {
        if (action.x >= 1 && action.x != d.pictureNumber && action.x <= countPictures(in)) {
          goToPicture(in, action.x);
          return PictureEndOutcome::kShownAgain;
        }
        continue;
      }
      if (pointerCommand(in, action)) {
        redrawPicture(in);
        return PictureEndOutcome::kShownAgain;
      }
      continue;
    }
    const int key = commandKey(typed);
    const int character = keyCharacter(key);
    const int scan = keyScanCode(key);
    const bool helpKey = character == '?' || (character == 0 && scan == kScanF1);
    if (helpShown) {
      // The help closes with any key; ?, F1 and Escape only close it.
      device.hideHelp();
      helpShown = false;
      if (helpKey || character == kCharEscape) continue;
    }
    if (helpKey) {
      if (device.showHelp(keyHelpLines())) {
        helpShown = true;
        continue;
      }
    } else if (character == 0 || character == '+' || character == '-') {
      if (zoomOrPan(in.zoom, in.vdc.extent, scan)) {
        redrawPicture(in);
        return PictureEndOutcome::kShownAgain;
      }
      // Keys that move between pictures.
      std::int32_t target = 0;
      switch (scan) {
        case kScanPageUp:
          target = d.pictureNumber - 1;
          break;
        case kScanLeft:
          if (modern && in.zoom.zoomLevel == 1) target = d.pictureNumber - 1;
          break;
        case kScanHome:
          target = 1;
          break;
        case kScanEnd:
          target = countPictures(in);
          break;
        case kScanPageDown:
          if (!modern || d.pictureNumber < countPictures(in) || in.filesFollow) {
            return PictureEndOutcome::kGoOn;
          }
          continue;  // the last picture stays
        default:
          break;
      }
      if (target >= 1 && target != d.pictureNumber) {
        goToPicture(in, target);
        return PictureEndOutcome::kShownAgain;
      }
    } else {
      if (character == kCharEnter || character == kCharLineFeed || character == kCharSpace) {
        if (!modern || d.pictureNumber < countPictures(in) || in.filesFollow) {
          return PictureEndOutcome::kGoOn;
        }
        continue;  // the last picture stays until Escape
      }
      if (character == kCharEscape) return PictureEndOutcome::kQuit;
      if (character == kCharBackspace && d.pictureNumber > 1) {
        goToPicture(in, d.pictureNumber - 1);
        return PictureEndOutcome::kShownAgain;
      }
      if (character == '1' || character == '0') {
        if (in.zoom.zoomLevel != 1 || !(in.zoom.viewWindow == in.vdc.extent)) {
          resetZoom(in.zoom, in.vdc.extent);
          redrawPicture(in);
          return PictureEndOutcome::kShownAgain;
        }
        continue;  // already the whole picture
      }
      if (restartFile(in, upper(character))) return PictureEndOutcome::kShownAgain;
    }
    // A refused command and any other key: a beep, and the same picture.
    beep(device, in.settings);
    redrawPicture(in);
    return PictureEndOutcome::kShownAgain;
  }
}

}  // namespace zant
