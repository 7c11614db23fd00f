/** @file
  MetronomeDepexLib has no code: it exists for its dependency expression alone (see its
  INF). EDK2 builds no library without a source file, so this one stands in.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
