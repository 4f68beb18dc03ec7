// The native back ends of vorel_native's display-list functions that feed,
// draw and query the display list (the set-up ones are in
// NativeRenderFunctions.h). Ids come from scripts: ids that name no node, or
// no node of the kind asked about, give the documented neutral answers.
// REQUIRES: main thread only, inside a script call or the engine tick.
#pragma once

#include "rt2/bindings/TypedArrayView.h"

#include <cstdint>
#include <string>

namespace vorel {

// Runs the command buffer's words with the holder; nothing without one.
void nrUpdate(const TypedArrayView& commands);
// Advances every per-frame callback (running particle systems).
void nrUpdateCallbackList(float elapsedMs);
// One frame of the stage under the canvas scale factors.
void nrRender();
// One frame of one node, scaled by `scale`; with `useOffset` moved by
// (−x, −y)·scale, else its bounds are measured first.
void nrRenderDisplayObject(int32_t nodeId, bool useOffset, float scale, float x, float y);
// One frame of one node moved by (x, y).
void nrRenderDisplayObject2(int32_t nodeId, float x, float y);
// Deprecated: logs and does nothing else.
void nrSendTextFieldData(int32_t nodeId, const std::string& text);
// "x,y" with six decimals each; "0,0" for ids that name no node.
std::string nrLocalToGlobal(int32_t nodeId, float x, float y);
std::string nrGlobalToLocal(int32_t nodeId, float x, float y);
void nrSetCustomFont(const std::string& family, const std::string& path);
// Text-field measures; −1 for ids that name no text field, and −1 with a
// warning before nrInit.
double nrGetTextFieldWidth(int32_t nodeId);
double nrGetTextFieldHeight(int32_t nodeId);
double nrGetTextWidth(int32_t nodeId);
double nrGetTextHeight(int32_t nodeId);

} // namespace vorel
