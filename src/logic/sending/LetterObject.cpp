/*
 * Defines the one letter object that BuildLetterHtml takes by default.
 */
#include "sending/LetterObject.h"

LetterObject DesignLetter;
