// The encoding library: Base64, hexadecimal, quoted-printable and URL.
#pragma once

#include "platform/codecs/Base64.h"
#include "platform/codecs/DecodeResult.h"
#include "platform/codecs/Hex.h"
#include "platform/codecs/QuotedPrintable.h"
#include "platform/codecs/Url.h"
