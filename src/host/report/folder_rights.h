// Who may change the names in a folder: whoever may write a folder may remove a file in it and
// put another file, or a link to any file, in its place. A sticky folder such as /tmp is
// different: there only a file's owner (and the folder's) may remove or rename it.
#pragma once
#include <sys/stat.h>

#include <string>

namespace host {

// The folder a path's last name stands in: "." for a bare name.
std::string folder_of(const std::string& path);

// Who besides its owner may change the folder's names: "its group", "all users", "its group and
// all users", or "" when nobody may (no write permission for them, or a sticky bit).
std::string folder_changers(const struct stat& folder);

}  // namespace host
