#include "app/main_menu.h"
