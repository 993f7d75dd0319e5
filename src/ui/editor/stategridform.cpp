#include "stategridform.h"
