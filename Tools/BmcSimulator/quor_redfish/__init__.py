# Redfish face of the test-bed BMC, one module a job:
#   ipmi        the simulator's LAN channel (ipmitool)
#   eventlog    the SEL as log entries, read again only when the BMC says it changed
#   power       the host's power through the BMC's chassis control
#   sessions    Redfish login sessions
#   logins      what failed logins may cost and learn
#   bodies      request bodies read within bounds; the JSON the service takes
#   server      HTTPS on loopback: bounded connections, a deadline per request
#   documents   URIs, schema versions, and the Redfish documents built from them
#   app         the Flask application: what every request passes, its routes
#   routes/     one module per resource family; a new route goes beside its kin
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
