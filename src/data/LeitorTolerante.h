#pragma once
// Reads what is still legible in a damaged XML text that the XML reader gives up on: the start
// tags of one element name, each with its attributes up to the first that is cut off or garbled.
#include <map>
#include <string>
#include <string_view>
#include <vector>

using AtributosLegiveis = std::map<std::string, std::string>;

// The start tags named `nome`, in text order. Entity references in values are resolved.
std::vector<AtributosLegiveis> ElementosLegiveis(std::string_view texto, std::string_view nome);
