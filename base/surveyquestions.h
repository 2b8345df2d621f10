#ifndef SURVEYQUESTIONS_H
#define SURVEYQUESTIONS_H

#include <array>

// The survey's five questions and the labels of their seven-point scales,
// in the order the survey asks them: the survey form shows them and the
// report names the answers of a log by them.
namespace SurveyQuestions {

constexpr int count = 5;

struct Question
{
    const char *text;
    const char *lowest; // the label of answer 1
    // The label of answer 4; null keeps the label of the question before.
    const char *middle;
    const char *highest; // the label of answer 7
};

// Question n (1 to 5) is entry n - 1.
const std::array<Question, count> &all();

} // namespace SurveyQuestions

#endif
