// The main menu loop of the ledger program.
#pragma once
