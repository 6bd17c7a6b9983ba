// The sysop status line on rows 24 and 25 of the local screen.
#pragma once

void status_blank();
void status_refresh();
