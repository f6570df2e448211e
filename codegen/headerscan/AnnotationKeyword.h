#pragma once

// The annotation macros the header parser knows, by keyword id. Two names
// share an id where the parser treats them alike (KRO_WIDGET and KRO_PAGE,
// KRO_PARAMETER and KRO_INPUT).
enum AnnotationKeyword {
    KeywordNone = 0,
    KeywordType = 1,
    KeywordEnum = 2,
    KeywordIdentifier = 3,
    KeywordEnd = 4,
    KeywordFunction = 5,
    KeywordMethod = 6,
    KeywordUpdate = 7,
    KeywordRender = 8,
    KeywordLogic = 9,
    KeywordActor = 10,
    KeywordWidget = 11,
    KeywordApplication = 12,
    KeywordParameter = 13,
    KeywordVariable = 14,
    KeywordWriter = 15,
    KeywordOutput = 16,
    KeywordSlot = 17,
    KeywordSignal = 18,
    KeywordCategory = 19,
    KeywordCount
};

// Object annotations open a meta object; the others are members of the
// open one.
inline bool isObjectKeyword(int keyword)
{
    return keyword == KeywordType || keyword == KeywordEnum
        || (keyword >= KeywordFunction && keyword <= KeywordApplication) || keyword == KeywordCategory;
}
