/*
 * The preferential window stays open for the whole menu, which receives it with one editor state;
 * the recount comes after the menu so that it works on the edited tables.
 */
#include "editors/channels/channels_branch.h"

#include "config/frequency.h"
#include "editors/channels/channel_editor.h"
#include "ui/window.h"

namespace tr8::editors::channels {

void RunChannelsBranch(config::WorkingTables& tables, int x, int y) {
    EditorState state;
    ui::Window preferential;
    preferential.Init(2, 20, 28, 20,
                      {.frame = ui::Frame::Single, .shadow = true, .colours = {15, 0}});
    ShowPreferential(preferential, tables);
    RunChannelsMenu(tables, state, preferential, x, y + 2);
    RecountChannels(tables);
    preferential.Done();
}

}  // namespace tr8::editors::channels
