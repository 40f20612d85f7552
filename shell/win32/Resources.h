// The resources the programs carry (WiiQuibo.rc): plain macros, as the resource compiler
// reads this file too.
#pragma once

#define WQ_APP_ICON 1
#define WQ_FOLDER_ICON 2
#define WQ_FOLDER_DISABLED_ICON 3
#define WQ_REMOTE_PICTURE 101
