#pragma once

#include <QString>

// An amount in capital figures as vouchers and cheques write it:
// 1234567 cents -> "壹万贰仟叁佰肆拾伍元陆角柒分", 100000 -> "壹仟元整".
QString moneyInWords(long long cents);
