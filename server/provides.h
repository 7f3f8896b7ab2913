// The members of the lower folders' services that the web client server fills.
#pragma once

void SRVprovideServices();
