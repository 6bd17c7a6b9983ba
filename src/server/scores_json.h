// The fastest-players table for the web page, exactly as `zidivozo --scores json TABLE` prints
// it: the door's own binary asked, so the page and the command never disagree.
#pragma once
#include <string>

namespace server {

// False with the reason when the command failed or took longer than a moment.
bool scores_json_run(const std::string& binary, const std::string& table, std::string& json,
                     std::string& why);

}  // namespace server
