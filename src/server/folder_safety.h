// The server's folder must be one nobody else can change: its doors write the shared table and
// its bulletins there, and each node's files in the node's folder, and whoever may write a folder
// may put a link in it where a door will write, and have the door write through it into any file
// the server's user may write. A sticky folder does not do: a name not taken yet can still be
// taken by anyone.
#pragma once
#include <string>

#include "server/server_config.h"

namespace server {

// The folder and its node folders that stand already belong to the server's user, and its group
// and others may not write them; the table, its bulletins and the nodes' table links in them, where
// they are links, are the server's user's own. False with what is not so and why.
bool server_folder_safe(const ServerConfig& config, std::string& reason);

}  // namespace server
