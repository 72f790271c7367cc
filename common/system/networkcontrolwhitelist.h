#ifndef ZUNT_NETWORKCONTROLWHITELIST_H
#define ZUNT_NETWORKCONTROLWHITELIST_H

namespace zunt {

/**
 * Enters the host manager's package "hollan" for the current user into the
 * security framework's network-control whitelist, through the framework's
 * extension library found one level below /lib.
 *
 * @p value goes unchanged to the framework's add and update calls. The
 * outcome is only written to the debug log (two lines per call); the call
 * always returns normally and keeps nothing loaded.
 */
void addNetworkControlWhitelist(int value);

} // namespace zunt

#endif
