#include "app/view/srs2_view.h"
