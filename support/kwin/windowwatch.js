// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// Loaded into the test session's KWin (support/with-wayland-session.sh):
// prints, on KWin's standard error, each window it adds and removes, the one
// it activates and which ask for attention, one event a line, for tests that
// have no other way to ask it:
//   ubex-window added ID PID
//   ubex-window removed ID
//   ubex-window active ID        (none when no window is active)
//   ubex-window attention ID true|false
// KWin 5 speaks of clients, KWin 6 of windows.
var list = workspace.windowList ? workspace.windowList.bind(workspace) : workspace.clientList.bind(workspace);
var added = workspace.windowAdded || workspace.clientAdded;
var removed = workspace.windowRemoved || workspace.clientRemoved;
var activated = workspace.windowActivated || workspace.clientActivated;

function id(client) {
    return client.internalId.toString();
}

function watch(client) {
    print("ubex-window added " + id(client) + " " + client.pid);
    client.demandsAttentionChanged.connect(function () {
        print("ubex-window attention " + id(client) + " " + client.demandsAttention);
    });
}

list().forEach(watch);
added.connect(watch);
removed.connect(function (client) {
    print("ubex-window removed " + id(client));
});
activated.connect(function (client) {
    print("ubex-window active " + (client ? id(client) : "none"));
});
print("ubex-window watching");
