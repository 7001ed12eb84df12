// The game server of the long-connection tests: a connector with login, echo, push, a silent
// handler and a kick, and a dispatcher that names the connector. Every body travels in the
// enciphered envelope {"v":1,"d":...} under the key in BZ_LONGCONN_KEY.
//
// Loopback only: every listening socket of this process (and of the servers the master starts)
// binds 127.0.0.1.
'use strict';
const net = require('net');
const listen = net.Server.prototype.listen;
net.Server.prototype.listen = function (...args) {
  if (typeof args[0] === 'number' || typeof args[0] === 'string') {
    if (args.length === 1 || typeof args[1] === 'function') {
      args.splice(1, 0, '127.0.0.1');
    } else if (typeof args[1] !== 'string') {
      args[1] = '127.0.0.1';
    }
  } else if (args[0] && typeof args[0] === 'object' && !args[0].host && !args[0].path) {
    args[0].host = '127.0.0.1';
  }
  // Each port this process binds is logged, so the test knows the servers listening on its
  // ports are its own.
  this.once('listening', () => console.log('peer: listening on ' + this.address().port));
  return listen.apply(this, args);
};

// Every process of the server (the master and the servers it starts run this file) ends by
// itself when the test that started it is gone, even if that test could not stop it.
const owner = Number(process.env.BZ_PEER_OWNER || 0);
if (owner > 0) {
  setInterval(function () {
    try {
      process.kill(owner, 0);
    } catch (e) {
      process.exit(0);
    }
  }, 500).unref();
}

const pomelo = require('pomelo');
// Node 20 refuses the write options the raw-TCP connector passes.
const TcpSocket = require('pomelo/lib/connectors/hybrid/tcpsocket');
TcpSocket.prototype.send = function (msg, ...rest) {
  const cb = rest.find((a) => typeof a === 'function');
  this._socket.write(msg, cb);
};

// With BZ_PEER_USE_DICT=1 the connector speaks the route dictionary (the handlers' routes and
// config/dictionary.json's). Every message that arrives or leaves with a compressed route is
// logged, so a test knows the dictionary was used both ways.
const useDict = process.env.BZ_PEER_USE_DICT === '1';
const Message = require('pomelo-protocol').Message;
const decodeMessage = Message.decode;
Message.decode = function (buffer) {
  const message = decodeMessage.call(this, buffer);
  if (message && message.compressRoute) {
    console.log('peer: compressed route in ' + message.route);
  }
  return message;
};
const encodeMessage = Message.encode;
Message.encode = function (id, type, compressRoute, route, body) {
  if (compressRoute) {
    console.log('peer: compressed route out ' + route);
  }
  return encodeMessage.call(this, id, type, compressRoute, route, body);
};

const app = pomelo.createApp();
app.set('name', 'bazaarium-peer');
app.configure('development', 'connector|dispatcher', function () {
  app.set('connectorConfig', {
    connector: pomelo.connectors.hybridconnector,
    heartbeat: 3,
    useDict: useDict,
    useProtobuf: false,
    distinctHost: true,
    clientHost: '127.0.0.1',
  });
});
app.start();

process.on('uncaughtException', function (err) {
  console.error('peer: ' + (err && err.stack ? err.stack : err));
});
