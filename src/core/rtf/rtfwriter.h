#pragma once
#include "rtfdocument.h"
namespace rtf { QString write(const Document &doc); QString plainTextToRtf(const QString &text, const CharFormat &format = CharFormat()); }
