// The plugin of a mini-game (runtime modes 1 and 2): the script "plugin.js" of
// the package named by option "wx.pluginPath", run once at launch. The package
// is opened privately (not mounted for the game) and closed again at once.
// REQUIRES: main thread only.
#pragma once

namespace vorel {

class ScriptEngine;

void loadPlugin(ScriptEngine& engine);

} // namespace vorel
