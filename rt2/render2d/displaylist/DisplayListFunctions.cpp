/*
 * Carries out the calls scripts make to feed, draw and query the display list. Each entry asserts
 * the main thread, then looks up the holder, the renderer or the node again, so no state is kept
 * between calls. Command batches change the nodes, and the render calls draw whatever state those
 * batches left. When something a call needs is missing, drawing and updating return without effect
 * and queries answer with a fixed fallback.
 */
#include "rt2/render2d/displaylist/DisplayListFunctions.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/CustomFontMap.h"
#include "rt2/render2d/displaylist/DisplayListCommands.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/NativeRenderFunctions.h"
#include "rt2/render2d/displaylist/NodeTable.h"
#include "rt2/render2d/displaylist/OpenGLRenderer.h"
#include "rt2/render2d/displaylist/TextFieldNode.h"
#include "rt2/render2d/displaylist/UpdateCallbackList.h"

#include <cstdio>

namespace vorel {

namespace {

// One frame: begin, clear, the node under `matrix`, finish.
void renderFrame(OpenGLRenderer& renderer, DisplayNode& node, const DrawMatrix& matrix)
{
    renderer.begin();
    renderer.clear();
    renderer.render(node, matrix);
    renderer.finish();
}

std::string pointText(float x, float y)
{
    // Room for the longest finite result: the largest float prints as 39 digits, a sign, a point
    // and 6 decimals, 47 characters. Two of those, the comma and the final NUL come to exactly 96.
    char text[96];
    std::snprintf(text, sizeof text, "%f,%f", double(x), double(y));
    return text;
}

// The text field of `nodeId`; null (warned when there is no display list) otherwise.
TextFieldNode* textFieldFor(int32_t nodeId, const char* query)
{
    // Only a missing display list is logged. An id that names no node, or a node of another type,
    // gives null silently, and the callers turn that into −1.
    if (!displayListHolder()) {
        log(LogLevel::Warning, "%s no displaylist!", query);
        return nullptr;
    }
    DisplayNode* node = NodeTable::find(nodeId);
    // The type check is what makes the static_cast valid, since ids come from scripts and can name
    // any kind of node.
    return node && node->type() == NodeType::TextField ? static_cast<TextFieldNode*>(node) : nullptr;
}

} // namespace

void nrUpdate(const TypedArrayView& commands)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (DisplayListHolder* holder = displayListHolder())
        executeDisplayListCommands(*holder, commands.data(), commands.byteLength());
}

// Needs neither a holder nor a renderer, unlike the update and draw calls around it.
void nrUpdateCallbackList(float elapsedMs)
{
    VOREL_ASSERT_MAIN_THREAD();
    UpdateCallbackList::shared().run(elapsedMs);
}

void nrRender()
{
    VOREL_ASSERT_MAIN_THREAD();
    DisplayListHolder* holder = displayListHolder();
    OpenGLRenderer* renderer = currentOpenGLRenderer();
    if (!holder || !renderer)
        return;
    // Null before a stage node is made and again once that node is deleted by id. The frame is
    // then skipped before begin() and clear().
    ContainerNode* stage = holder->stage();
    if (!stage) {
        log(LogLevel::Error, "%s render root is nullptr", "customRender");
        return;
    }
    // Only scale, no offset: with factors of 2, the stage point (10, 5) is drawn at (20, 10).
    const DrawMatrix matrix { ScreenMetrics::getCanvasScaleFactorX(), 0, 0, ScreenMetrics::getCanvasScaleFactorY(), 0,
        0 };
    renderFrame(*renderer, *stage, matrix);
}

void nrRenderDisplayObject(int32_t nodeId, bool useOffset, float scale, float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    OpenGLRenderer* renderer = currentOpenGLRenderer();
    DisplayNode* node = NodeTable::find(nodeId);
    if (!renderer || !node)
        return;
    if (useOffset) {
        // The offset is multiplied by the scale because it is added after scaling. With scale 2
        // and x 10 it is −20, so the node's own x of 10 lands at 2·10 − 20 = 0.
        renderFrame(*renderer, *node, { scale, 0, 0, scale, -x * scale, -y * scale });
        return;
    }
    // The returned rectangle is dropped; the call is made for what measuring does to the node,
    // such as refreshing its stored last bounds.
    node->getBounds(false);
    renderFrame(*renderer, *node, { scale, 0, 0, scale, 0, 0 });
}

void nrRenderDisplayObject2(int32_t nodeId, float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    OpenGLRenderer* renderer = currentOpenGLRenderer();
    if (DisplayNode* node = NodeTable::find(nodeId); renderer && node)
        renderFrame(*renderer, *node, { 1, 0, 0, 1, x, y });
}

void nrSendTextFieldData(int32_t, const std::string&)
{
    VOREL_ASSERT_MAIN_THREAD();
    log(LogLevel::Error, "%s DEPRECATE TEXTFIELD INTERFACE !! ", "sendTextFieldData");
}

std::string nrLocalToGlobal(int32_t nodeId, float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    DisplayNode* node = NodeTable::find(nodeId);
    if (!node)
        return "0,0";
    float outX = 0;
    float outY = 0;
    node->localToGlobal(x, y, outX, outY);
    // A found node always answers with decimals, so a point that maps to the origin reads
    // "0.000000,0.000000", while an unknown id gives the short "0,0".
    return pointText(outX, outY);
}

std::string nrGlobalToLocal(int32_t nodeId, float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    DisplayNode* node = NodeTable::find(nodeId);
    if (!node)
        return "0,0";
    float outX = 0;
    float outY = 0;
    node->globalToLocal(x, y, outX, outY);
    return pointText(outX, outY);
}

void nrSetCustomFont(const std::string& family, const std::string& path)
{
    VOREL_ASSERT_MAIN_THREAD();
    setCustomFont(family, path);
}

double nrGetTextFieldWidth(int32_t nodeId)
{
    VOREL_ASSERT_MAIN_THREAD();
    TextFieldNode* field = textFieldFor(nodeId, "getTextFieldWidth");
    return field ? double(field->getWidth()) : -1;
}

double nrGetTextFieldHeight(int32_t nodeId)
{
    VOREL_ASSERT_MAIN_THREAD();
    TextFieldNode* field = textFieldFor(nodeId, "getTextFieldHeight");
    return field ? double(field->getHeight()) : -1;
}

double nrGetTextWidth(int32_t nodeId)
{
    VOREL_ASSERT_MAIN_THREAD();
    TextFieldNode* field = textFieldFor(nodeId, "getTextWidth");
    if (!field)
        return -1;
    // Laying out comes first, so that the width is read from a field whose lines are already
    // arranged.
    field->layout();
    return double(field->textWidth());
}

double nrGetTextHeight(int32_t nodeId)
{
    VOREL_ASSERT_MAIN_THREAD();
    TextFieldNode* field = textFieldFor(nodeId, "getTextHeight");
    return field ? double(field->fullTextHeight()) : -1;
}

} // namespace vorel
