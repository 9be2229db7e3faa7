/*
 * Decodes a register read from its request and reply, giving an empty list when a size, function
 * code or byte count disagrees; the CRC bytes are counted but not checked.
 */
#include "features/bus/heardframe.h"

QList<RegisterValue> readValues(const QByteArray &request, const QByteArray &reply)
{
    QList<RegisterValue> values;
    if (request.size() != 8 || reply.size() < 5)
        return values;
    const quint8 function = quint8(request[1]);
    if ((function != 3 && function != 4) || quint8(reply[1]) != function)
        return values;
    const int start = (quint8(request[2]) << 8) | quint8(request[3]);
    const int count = (quint8(request[4]) << 8) | quint8(request[5]);
    // A count of 2 needs a byte count of 4 and a reply of 9 bytes: 3 of header, 4 of data, 2 of
    // CRC.
    if (quint8(reply[2]) != 2 * count || reply.size() != 5 + 2 * count)
        return values;
    for (int k = 0; k < count; ++k)
        values.append(
            {start + k, quint16((quint8(reply[3 + 2 * k]) << 8) | quint8(reply[4 + 2 * k]))});
    return values;
}
