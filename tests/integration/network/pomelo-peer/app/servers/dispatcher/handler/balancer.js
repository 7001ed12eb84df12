'use strict';
const envelope = require('../../../envelope');

module.exports = function (app) {
  return new Balancer(app);
};

function Balancer(app) {
  this.app = app;
}

// Names the connector; BZ_DISPATCH_NO_PORT=1 leaves the port out.
Balancer.prototype.getConnector = function (msg, session, next) {
  const connector = this.app.getServersByType('connector')[0];
  const answer = { __state: 200, host: '127.0.0.1' };
  if (process.env.BZ_DISPATCH_NO_PORT !== '1') {
    answer.port = connector.clientPort;
  }
  next(null, envelope.seal(answer));
};
