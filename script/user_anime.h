#pragma once
// IUserAnime: an animation whose stages are run by someone else's code (a
// script plug-in, a change animation). A sprite-animation step of the user
// kind calls the four stages: AnimePrepare when the animation object starts,
// AnimeBegin when the step's start time is reached, AnimeStep on every frame
// while it runs, AnimeEnd when it ends.
//
// The stages read only the step's start and end times (ms after the sprite's
// base time), so they take the least record that holds them; the step runner
// passes its own step record, which begins with these fields.
//
// Times: AnimeBegin and AnimeStep get the time since the sprite's base time;
// AnimeEnd gets the time since the step's start.
//
// Ownership: shared between the step that runs the animation and the script
// values that name it (std::shared_ptr), so neither can free it under the
// other. Main thread only.
#include <cstdint>

struct AnimeStepTimes {
  uint32_t start = 0;
  uint32_t end = 0;
};

class IUserAnime {
 public:
  virtual void AnimePrepare(const AnimeStepTimes& step) = 0;
  virtual void AnimeBegin(const AnimeStepTimes& step, uint32_t elapsed) = 0;
  virtual void AnimeStep(const AnimeStepTimes& step, uint32_t elapsed) = 0;
  virtual void AnimeEnd(const AnimeStepTimes& step, uint32_t elapsed) = 0;

 protected:
  ~IUserAnime() = default;
};
