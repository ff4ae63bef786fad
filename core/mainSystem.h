// The terminal core, as the programs reach it. Each subsystem has its own
// header; this one brings them together.
//
// Every name in the list below is part of the system's stable interface, and
// so are the types SaleList, ProductList, Product, StockList, Stock and
// ReceiptTable with their fields, the calendar's year, mon, day, hour, min
// and daychange, and the header names FileManager.h and mainSystem.h. They
// are kept as they are by design, even where the house style would name them
// otherwise (makesnum2, NOGControl, setSalemanage): do not rename them.
// Everything else in the core may be renamed freely.
//
// The operations by name, in plain words (their headers hold the contracts):
//
// Start-up and the home menu (terminal.h)
//   main                  posterm's start-up (posterm/main.cpp): one terminal session, runTerminal
//   powerView             the power-on sequence: starts the clock, loads the day's stock, shows
//                         "1. power on" until 1, then runs the home menu; again after each power off
//   PowerButtonInterface  reads the power button: 1 when the answer is 1, -1 at the end of
//                         input, else 0
//   homeView              the home menu loop: settles an ended day, draws both screens, runs the choice
//   TouchScreenInterface  reads a menu choice: 1 to 7, 0 at the end of input, else -1
// Screens (screens.h)
//   saleListView          draws the cashier screen: the sale's lines, numbered from 1
//   custView              draws the customer screen: total, cash and change
//   displayPL             prints each line's name (nothing calls it)
// The current sale (salelist.h)
//   makeProduct           makes a sale line from barcode, quantity, price and name
//   initProductList       empties a list of sale lines
//   addProduct            appends a line to a list
//   linkProduct           inserts a line before another
//   rmProduct             unlinks a line and frees it
//   initSaleList          empties the sale: no lines, total, cash and change 0
//   setChange             sets the change to cash minus total (nothing calls it)
// The simulated clock (clock.h) and date stamps (datestamp.h)
//   myClock               the clock thread: six simulated minutes per wall-clock second, flags day changes
//   makesnum2             a number as text of at least two digits: "07", "27", "100"
//   makeY                 the year text, "2017"
//   makeM                 the month text, "09"
//   makeCalendar          the date stamp YYYYMMDD of the simulated day
//   makeCalendar2         the same stamp, into the caller's text (nothing calls it)
//   makeDate              the receipt number YYYYMMDDhhmm of the simulated minute
// The stock (stocklist.h), its files and the time file (FileManager.h)
//   initStockList         empties a stock list
//   makeStock             makes a stock entry from name, barcode, quantity and price
//   linkStock             inserts a stock entry before another
//   addStock              appends a stock entry and counts it
//   checkStockList        looks a barcode up by its first three characters, giving price and name
//   findBarcode           finds the stock entry of a whole barcode
//   getStockList          reads a day's stock file; the default stock when it is missing or unreadable
//   makeStockList         appends the default stock (fruit, beer) and writes the day's stock file
//   syncStockFile         writes a stock list to the stock file of a day, synced to disk
//   fixStockFile          adds returned quantities to the stock by name and writes the stock file
//   makesnum3             the day text of a stock file name, as makesnum2
//   getMyClockFile        reads and echoes the time file's first word, at start-up
//   setMyClockFile        writes the time file (nothing calls it)
// The stock report (stockreport.h)
//   stockView             shows the stock and writes the stock report (menu choice 5)
// Scanning (scan.h)
//   ScannerSensorInterface  reads one barcode word
//   barcodeInputView      scans an item into the sale (menu choice 1)
//   isOnSaleList          whether some line's barcode agrees with a barcode in its first three characters
//   addQuantity           raises the line of a whole barcode by one
//   addSaleList           appends a new line of quantity 1
// Quantities (quantity.h)
//   numOfGoodsView        asks for a line and a change of its quantity (menu choice 2)
//   NOGControl            changes a line's quantity against the stock; removes it at 0 or below
//   rmOfList              asks for a line and removes it (no menu choice leads to it)
// Receipt and sale log (salerecords.h)
//   createReceipt         writes a sale's receipt alone
//   setSalemanage         appends a sale alone to the day's sale log
//                         (both through the steps the checkout writes its records with;
//                         the checkout itself writes receipt, entry and stock file as one)
// Payment and checkout (checkout.h)
//   inMoneyView           takes the cash; when it covers the total, runs the checkout (menu choice 3)
//   calcView              shows the paid sale, writes its receipt and log entry, shows the back
//                         prompt, then writes the stock file and empties the sale (it does
//                         what calcControl does without calling it)
//   calcControl           takes the sold stock off, writes the stock file and empties the sale
//                         (the self-check program uses it)
// Refunds (refund.h, refundrecords.h)
//   returnView            refunds a past sale by its receipt number: shows it, writes the refund
//                         records and puts the units back into the sale day's stock (menu choice 4)
//   createRefund          writes a refund's file, then its block of the refund log, without
//                         the restock
//   setRefundmanage       appends a refund's block alone to the refund log of the sale's day
//                         (both through the steps returnView writes its records with)
// The settlement (settlement.h)
//   createTotal           writes a day's settlement (menu choice 7, and after each day change)
#pragma once

#include "FileManager.h"
#include "checkout.h"
#include "clock.h"
#include "console.h"
#include "datestamp.h"
#include "intent.h"
#include "quantity.h"
#include "recorddays.h"
#include "records.h"
#include "refund.h"
#include "refundrecords.h"
#include "salelist.h"
#include "salerecords.h"
#include "scan.h"
#include "screens.h"
#include "settlement.h"
#include "shop.h"
#include "stocklist.h"
#include "stockreport.h"
#include "stopsignal.h"
#include "terminal.h"
#include "texts.h"
