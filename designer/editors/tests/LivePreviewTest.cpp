#include "EditorsFixture.h"
