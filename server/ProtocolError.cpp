/*
 * Supplies the definition of ProtocolError, declared through the matching macro.
 */
#include "server/ProtocolError.h"

BASE_DEFINE_FORMATTED_ERROR(ProtocolError)
