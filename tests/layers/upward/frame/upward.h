// A header of the frame that reaches up into the design layer.
#include "design/frm06.h"
