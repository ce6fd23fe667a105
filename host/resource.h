#pragma once

// The program's icon group.
#define IDI_APP_ICON 101
