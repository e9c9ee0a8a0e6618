// Command ids of the menus, the accelerators and the context menus.
#pragma once

#include <cstdint>

namespace vexa {

// File menu.
constexpr int32_t kCommandOpen = 20002;
constexpr int32_t kCommandClose = 20051;
constexpr int32_t kCommandPrint = 20054;
constexpr int32_t kCommandCreateProjector = 20047;
constexpr int32_t kCommandExit = 20007;

// View menu and the stage context menu.
constexpr int32_t kCommandActualSize = 20046;  // 100%
constexpr int32_t kCommandShowAll = 20034;
constexpr int32_t kCommandZoomIn = 20033;
constexpr int32_t kCommandZoomInAtPoint = 20042;  // the context menu's Zoom In
constexpr int32_t kCommandZoomOut = 20030;
constexpr int32_t kCommandFullScreen = 20048;
constexpr int32_t kCommandLeaveFullScreen = 20050;
constexpr int32_t kCommandQualityLow = 20035;
constexpr int32_t kCommandQualityMedium = 20036;
constexpr int32_t kCommandQualityHigh = 20037;

// Control menu.
constexpr int32_t kCommandPlay = 20039;
constexpr int32_t kCommandRewind = 20025;
constexpr int32_t kCommandStepForward = 20040;
constexpr int32_t kCommandStepBack = 20041;
constexpr int32_t kCommandLoop = 20043;

// Help menu and the rest of the stage context menu.
constexpr int32_t kCommandAbout = 20017;
constexpr int32_t kCommandAboutFromStage = 20044;
constexpr int32_t kCommandMovieNotLoaded = 20045;
constexpr int32_t kCommandSettings = 20058;
// Items the movie adds to the stage context menu, in their order.
constexpr int32_t kCommandCustomFirst = 20059;
constexpr int32_t kCommandCustomLast = 20073;
constexpr int32_t kMaxCustomItems = kCommandCustomLast - kCommandCustomFirst + 1;

// Text field context menu and edit accelerators.
constexpr int32_t kCommandEditDelete = 57632;
constexpr int32_t kCommandEditCopy = 57634;
constexpr int32_t kCommandEditCut = 57635;
constexpr int32_t kCommandEditPaste = 57637;
constexpr int32_t kCommandEditSelectAll = 57642;

// Link context menu.
constexpr int32_t kCommandLinkOpen = 57645;
constexpr int32_t kCommandLinkCopy = 57647;

}  // namespace vexa
