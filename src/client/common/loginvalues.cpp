/*
 * Created on the first call as a function-local static and returned by reference.
 */
#include "loginvalues.h"

LoginValues &loginValues()
{
    static LoginValues values;
    return values;
}
