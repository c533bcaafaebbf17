// A catalogue header that knows the word processor.
#include "platform/types.h"
#include "word/application.h"
