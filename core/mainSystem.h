// The terminal core, as the programs reach it. Each subsystem has its own
// header; this one brings them together.
#pragma once

#include "FileManager.h"
#include "checkout.h"
#include "clock.h"
#include "console.h"
#include "quantity.h"
#include "refund.h"
#include "refundrecords.h"
#include "salelist.h"
#include "salerecords.h"
#include "scan.h"
#include "screens.h"
#include "settlement.h"
#include "stockreport.h"
#include "stopsignal.h"
#include "terminal.h"
#include "texts.h"
