/*
 * Holds the survey's five questions and their scale labels in one static table, built on the first
 * call and handed out by reference.
 */
#include "surveyquestions.h"

namespace SurveyQuestions {

const std::array<Question, count> &all()
{
    // Order here is the survey's order: entry 0 is question 1, so reordering changes which
    // question a logged answer is named by. The first two give a null middle label.
    static const std::array<Question, count> questions = {{
        {"How difficult was it to make the agents move where you wanted?", "Very easy", nullptr,
         "Very difficult"},
        {"How difficult was it to select more than one agent?", "Very easy", nullptr,
         "Very difficult"},
        {"How useful was selecting multiple agents instead of one agent?", "Very useful", "",
         "Not useful at all"},
        {"How often did you select more than one agent at once?", "All the time", "", "Not at all"},
        {"Did you think there were too many tasks on screen at once, or too few?", "Too many",
         "About right", "Not enough"},
    }};
    return questions;
}

} // namespace SurveyQuestions
