// Connections to device servers closed in order, off the caller's thread.
//
// A socket closed with data from the server still unread is reset, and a reset lets the server
// drop what it has not yet passed on to its port: the last frame written, a flash save among
// them. So a connection is closed in order: its sending side at once, then what the server
// still sends is read and dropped until it closes its side, for a while at most. That wait runs
// on a thread of its own, so that the window's thread never waits for a silent server; a new
// connection to the same server waits for it (a server with one client would refuse the new
// one), and the program waits for every such close before it ends.
#pragma once

#include <cstdint>
#include <string>

#include "Deadline.h"
#include "UniqueFd.h"

namespace posix {

// The longest a close waits for the server.
constexpr std::uint64_t kRemoteCloseMs = 2000;

// Shuts the sending side of `fd` now and finishes the close in the background; `server` names
// the server for WaitForRemoteClose.
void CloseRemoteInOrder(UniqueFd fd, const std::string& server);

// Waits until no close of a connection to `server` is under way, or until `deadline`.
void WaitForRemoteClose(const std::string& server, const Deadline& deadline);

}  // namespace posix
