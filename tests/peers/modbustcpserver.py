# A Modbus TCP server from pymodbus, an independent peer of the tests: it holds the simulated
# sensor's registers 0 to 6 as phcal-sim --noise 0 gives them, at address 1, and prints the
# loopback port it took before it serves. Run with /usr/bin/python3 (Debian's python3-pymodbus).
import socket

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartTcpServer

s = socket.socket()
s.bind(("127.0.0.1", 0))
port = s.getsockname()[1]
s.close()
block = ModbusSequentialDataBlock(0, [700, 1300, 2500, 0, 100, 1, 10132] + [0] * 250)
slave = ModbusSlaveContext(hr=block, ir=block, zero_mode=True)
print(port, flush=True)
StartTcpServer(context=ModbusServerContext(slaves={1: slave}, single=False),
               address=("127.0.0.1", port))
