// The folder a node's console socket stands in must be one nobody else can change: whoever may
// write a folder may remove the socket in it and bind one of their own at the same path, and
// receive the sysop's keys there. A sticky folder such as /tmp is fine, since there only a
// file's owner (and the folder's) may remove it.
#pragma once
#include <string>

#include "host/report/folder_rights.h"

namespace host {

// Whether the folder of the socket path is safe to serve from: it belongs to this process's user
// or root, and its group and others may not write it unless it is sticky. false with the folder
// and the reason.
bool socket_folder_safe(const std::string& path, std::string& reason);

}  // namespace host
