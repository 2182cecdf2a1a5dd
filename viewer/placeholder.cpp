#include "model/sphere.h"
