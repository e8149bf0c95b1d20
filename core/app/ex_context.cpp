#include "core/app/ex_context.h"

void ExContext::ReloadLibrary(int32_t number) {
  auto it = m_libraries.find(number);
  if (it == m_libraries.end() || !m_caller) return;
  m_caller(it->second + CStringUTF8(".lib"), number, true);
}

void ExContext::UnloadLibrary(int32_t number) {
  auto it = m_libraries.find(number);
  if (it == m_libraries.end() || !m_caller) return;
  m_caller(it->second + CStringUTF8(".lib"), number, false);
}
