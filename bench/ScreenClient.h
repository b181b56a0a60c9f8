#pragma once

// The screen of a program started on Qt's VNC platform, read through just
// enough of the remote frame buffer protocol: a benchmark sees when a window
// of another process has been painted.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <cstring>

class TScreenClient {
public:
    // Connects to the program's screen, trying again until it listens.
    bool Connect(quint16 port, QDeadlineTimer deadline) {
        while (!deadline.hasExpired()) {
            FSocket.connectToHost(QHostAddress::LocalHost, port);
            if (FSocket.waitForConnected(1000)) break;
            FSocket.abort();
            // A refused connection comes back at once: the program is not
            // listening yet. Short waits, so that the time taken stays close.
            QThread::msleep(2);
        }
        if (FSocket.state() != QAbstractSocket::ConnectedState) return false;
        if (Read(12).left(4) != "RFB ") return false;
        FSocket.write("RFB 003.003\n");
        if (Long(Read(4), 0) != 1) return false;  // no password
        FSocket.write(QByteArray(1, '\1'));       // shared
        const QByteArray init = Read(24);
        if (init.size() < 24) return false;
        FWidth = Word(init, 0);
        FHeight = Word(init, 2);
        Read(Long(init, 20));  // the name
        // 32 bits a pixel, little-endian, red at 16, green at 8, blue at 0.
        QByteArray format(4, '\0');
        format += QByteArray::fromHex(
            "20200001"
            "00ff00ff00ff"
            "100800"
            "000000");
        FSocket.write(format);
        FSocket.write(
            QByteArray::fromHex("02000001"
                                "00000000"));  // raw pixels only
        FSocket.flush();
        return true;
    }

    // The colour of one pixel of the screen as it is now.
    QRgb Pixel(int x, int y) {
        QByteArray req = QByteArray::fromHex("0300");
        for (int v : {x, y, 1, 1}) req.append(char(v >> 8)).append(char(v));
        FSocket.write(req);
        FSocket.flush();
        QImage image(FWidth, FHeight, QImage::Format_RGB32);
        image.fill(Qt::black);
        const QByteArray head = Read(4);
        if (head.size() < 4 || head[0] != 0) return 0;
        const int rects = Word(head, 2);
        for (int i = 0; i < rects; ++i) {
            const QByteArray r = Read(12);
            if (r.size() < 12) return 0;
            const int rx = Word(r, 0), ry = Word(r, 2), w = Word(r, 4), h = Word(r, 6);
            const QByteArray pixels = Read(qint64(w) * h * 4);
            if (pixels.size() != w * h * 4 || rx + w > FWidth || ry + h > FHeight) return 0;
            for (int row = 0; row < h; ++row)
                std::memcpy(image.scanLine(ry + row) + rx * 4, pixels.constData() + row * w * 4,
                            size_t(w) * 4);
        }
        return image.pixel(x, y);
    }

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

    static quint16 FreePort() {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();
    }

private:
    static int Word(const QByteArray& data, int at) {
        return (uchar(data.at(at)) << 8) | uchar(data.at(at + 1));
    }
    static quint32 Long(const QByteArray& data, int at) {
        if (data.size() < at + 4) return 0;
        return (quint32(Word(data, at)) << 16) | quint32(Word(data, at + 2));
    }

    // The program answers from its message loop: a program busy before its
    // first window answers late, not never.
    QByteArray Read(qint64 n) {
        QByteArray data;
        QDeadlineTimer deadline(600000);
        while (data.size() < n && !deadline.hasExpired()) {
            if (FSocket.bytesAvailable() == 0 && !FSocket.waitForReadyRead(1000)) continue;
            data += FSocket.read(n - data.size());
        }
        return data;
    }

    QTcpSocket FSocket;
    int FWidth = 0;
    int FHeight = 0;
};
