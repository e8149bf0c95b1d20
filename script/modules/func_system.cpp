#include "script/modules/func_system.h"

#include <cmath>

#include "platform/clock.h"

namespace {

// x 100, truncated toward zero, kept inside 32 bits (a cast of an out-of-range
// double is undefined, so the ends clamp).
int32_t TruncateToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Whether `span` ms have passed since `start`, a time a script took from the
// clock and may have moved ahead of it ("now + 1000"). The difference is read
// as a signed 32-bit number: a start up to about 24 days ahead is "not yet",
// and a wrap of the 49-day clock between start and now still counts right.
// (Adding the span to the start and comparing would answer "passed" at once
// for a future start, and for any sum that wraps.)
bool ScriptSpanPassed(uint32_t now, uint32_t start, int32_t span) {
  return static_cast<int32_t>(now - start) >= span;
}

}  // namespace

void CFuncSystem::Execute(CScript& /*script*/) {
  const int32_t sub = PopInt();
  switch (sub) {
    case 0:
      PushResult(static_cast<int32_t>(m_variables ? m_variables->flag_word : 0));
      return;
    case 1: {
      const int32_t value = PopInt();
      if (m_variables) m_variables->flag_word = static_cast<uint32_t>(value);
      return;
    }
    case 2: {
      const uint32_t mask = static_cast<uint32_t>(PopInt());
      const int32_t on = PopInt();
      if (!m_variables) return;
      if (on == 1) {
        m_variables->flag_word |= mask;
      } else {
        m_variables->flag_word &= ~mask;
      }
      return;
    }
    case 3: {
      const uint32_t mask = static_cast<uint32_t>(PopInt());
      PushResult(m_variables && (m_variables->flag_word & mask) != 0 ? 1 : 0);
      return;
    }
    case 4: {
      const uint32_t mask = static_cast<uint32_t>(PopInt());
      const int32_t on = PopInt();
      uint32_t& active = m_document.GetActiveSystemRequest();
      if (on == 1) {
        active = mask;
      } else {
        active &= ~mask;
      }
      return;
    }
    case 5: {
      const CStringUTF8 path = PopText();
      PushResult(m_document.PathExists(path) ? 1 : 0);
      return;
    }
    case 6:
      m_document.ThrowExceptionEvent(script::kEventQuit);
      return;
    case 7: {
      const CStringUTF8 name = PopText();
      m_document.SetStartupScriptName(name);
      m_document.ThrowExceptionEvent(script::kEventRestart);
      return;
    }
    case 8:
      PushSetting(PopText());
      return;
    case 9: {
      const uint32_t duration = static_cast<uint32_t>(PopInt());
      m_document.PushRunObject(new CTimeWait(m_document, duration));
      return;
    }
    case 10:
      PushResult(static_cast<int32_t>(m_document.GetTickTime()));
      return;
    case 11: {
      const uint32_t since = static_cast<uint32_t>(PopInt());
      const int32_t span = PopInt();
      PushResult(ScriptSpanPassed(m_document.GetTickTime(), since, span) ? 1 : 0);
      return;
    }
    case 12:
      m_document.DrawMenuBar();
      return;
    case 13: {
      CScriptValue value;
      PopArgument(value);
      PushResult(value);
      return;
    }
    case 14:
      m_document.SetRedrawFlag();
      return;
    case 15:
      m_document.Sleep(1);
      return;
    case 16: {
      const CStringUTF8 message = PopText();
      m_document.ShowMessageBox(m_document.FormatScriptError(message), 0);
      return;
    }
    case 17:
      m_document.SetAnimationSpeedMode(PopInt());
      return;
    case 19: {
      const int32_t percent = PopInt();
      const double r = static_cast<double>(m_document.GetFrameRandom());
      PushResult(static_cast<double>(percent) / 100.0 > r / 4294967295.0 ? 1 : 0);
      return;
    }
    default:
      return;  // 18 and numbers above 19 do nothing
  }
}

void CFuncSystem::PushSetting(const CStringUTF8& key_path) {
  const script::SettingValue v = m_document.GetSettingByPath(key_path);
  switch (v.kind) {
    case script::SettingValue::kMissing:
      m_document.ShowMessageBox(
          m_document.FormatScriptError(FormatString("%s がありません", key_path)), 0);
      PushResult(0);
      return;
    case script::SettingValue::kBool:
      PushResult(v.boolean ? 1 : 0);
      return;
    case script::SettingValue::kDouble:
      PushResult(TruncateToInt32(v.real * 100.0));
      return;
    case script::SettingValue::kFloat:
      // Computed in single precision, as the value is stored.
      PushResult(TruncateToInt32(static_cast<double>(v.real32 * 100.0f)));
      return;
    case script::SettingValue::kInt:
      PushResult(static_cast<int32_t>(static_cast<uint32_t>(v.integer)));
      return;
    case script::SettingValue::kUint:
      PushResult(static_cast<int32_t>(static_cast<uint32_t>(v.unsigned_integer)));
      return;
    case script::SettingValue::kString:
      PushResult(v.text);
      return;
    default:
      PushResult(0);
      return;
  }
}

CTimeWait::CTimeWait(script::ScriptHost& host, uint32_t duration_ms)
    : m_host(host), m_duration(duration_ms) {}

bool CTimeWait::Start() {
  m_running = true;
  m_start = m_host.GetTickTime();
  return true;
}

bool CTimeWait::Update() {
  if (!platform::elapsed_at_least(m_host.GetTickTime(), m_start, m_duration)) return m_running;
  m_running = false;
  return false;
}
