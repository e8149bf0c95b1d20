/*
 * Joins a file error's name and message with a line break.
 */
#include "core/base/exceptions.h"

std::string CFileException::utf8_text() const { return m_file_name.str() + "\n" + m_message.str(); }
