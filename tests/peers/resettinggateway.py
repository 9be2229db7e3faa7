# A network peer that takes every connection and resets it once a request has come, as a
# gateway held by another client (or one that allows a single connection) does. It prints the
# loopback port it listens at, then serves until it is killed.
import socket
import struct

listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(8)
print(listener.getsockname()[1], flush=True)
while True:
    connection, _ = listener.accept()
    connection.recv(256)
    # A linger of 0: the close sends a reset, not a clean end of the stream.
    connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    connection.close()
