// A user as a sysop reads it in a message: the account's name and its number.
#pragma once
#include <sys/types.h>

#include <string>

namespace host {

// "user bbs (uid 1001)", or "uid 1001" for a number without an account.
std::string user_text(uid_t uid);

}  // namespace host
