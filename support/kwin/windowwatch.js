// Loaded into the test session's KWin (support/with-wayland-session.sh):
// prints, on KWin's standard error, each window it adds and removes, the one
// it activates and which ask for attention, one event a line, for tests that
// have no other way to ask it:
//   ubex-window added ID PID
//   ubex-window removed ID
//   ubex-window active ID        (none when no window is active)
//   ubex-window attention ID true|false
function id(client) {
    return client.internalId.toString();
}

function watch(client) {
    print("ubex-window added " + id(client) + " " + client.pid);
    client.demandsAttentionChanged.connect(function () {
        print("ubex-window attention " + id(client) + " " + client.demandsAttention);
    });
}

workspace.clientList().forEach(watch);
workspace.clientAdded.connect(watch);
workspace.clientRemoved.connect(function (client) {
    print("ubex-window removed " + id(client));
});
workspace.clientActivated.connect(function (client) {
    print("ubex-window active " + (client ? id(client) : "none"));
});
print("ubex-window watching");
