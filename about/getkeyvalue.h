#pragma once

#include "host/registry/registry.h"

#include <string>

// Reads the value SubKeyRef of the key KeyName below KeyRoot as text into KeyVal: a text value
// as its characters, a 32-bit number as its decimal digits; a value of any other type leaves
// KeyVal as it was. True when the key opened and the value was read; otherwise KeyVal is ""
// and the result False. The texts are ANSI bytes, as the registry's A calls take and give them.
bool GetKeyValue(host::Registry &registry, host::RegKey KeyRoot, const std::string &KeyName,
    const std::string &SubKeyRef, std::string &KeyVal);
