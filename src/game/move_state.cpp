#include "game/move_state.h"

MoveState move_state;
